// Every control in every skin shipped with the client, drawn from the skins the build copied beside the
// executable: screenshots into build/screenshots/ (<control>-<skin folder>.png), and, when the environment
// variable QNBE_DOC_SCREENSHOTS names a folder, the README's pictures of the default skin's controls into that
// folder (the board's picture comes from the board widget's tests).
#include "Screenshot.h"
#include "TempFolder.h"
#include "framework/ui/CGameFormView.h"
#include "framework/ui/CGameSkinManager.h"
#include "framework/ui/CHyperLinkStatic.h"
#include "framework/ui/CIconMenu.h"
#include "framework/ui/CSkinButton.h"
#include "framework/ui/CSkinSplitterWnd.h"
#include "framework/ui/CSortListCtrl.h"
#include "framework/ui/SkinLib.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "resources/IconResources.h"

#include <QAction>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitterHandle>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

const std::string kAppDir = QNBE_BINARY_DIR "/app/";

// A pane showing the skin's table cloth, stretched.
class ClothPane : public CGameFormView
{
public:
    // Loads the picture once, when the pane is made, so a pane goes on showing the cloth of the
    // skin that was current then.
    explicit ClothPane(const std::string& cloth) : CGameFormView(nullptr) { m_background.LoadPicture(cloth); }
    bool HasCloth() const { return m_background.HasPicture(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // RenderPicture returns false when it could not draw, and the pane is then filled with
        // plain grey so that no pixel is left unpainted.
        if (!m_background.RenderPicture(&painter, rect()))
            painter.fillRect(rect(), QColor(0xA3, 0xA3, 0xA3));
    }
};

QPixmap Icon(int id, int size)
{
    // The icon resources have to be registered before a ":/icons/" path can be opened. Scaling
    // keeps the proportions, so an icon that is not square comes out smaller than size in one
    // direction.
    InitIconResources();
    return QPixmap(QStringLiteral(":/icons/%1.png").arg(id)).scaled(size, size, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation);
}

// Sends an enter event straight to the widget, so no real mouse is needed. sendEvent returns after
// the widget has handled it, and a screenshot taken next shows the hover state.
void Hover(QWidget& widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&widget, &event);
}

// The list is returned without a parent; the caller has to put it into a widget that will own it.
CSortListCtrl* PlayerList()
{
    auto* list = new CSortListCtrl;
    list->SetColumnSpec(Utf8ToGbk("用户名|100|0|级别|50|0|积分|60|1|银子|60|1|"));
    // The columns are built from the spec before any row goes in, because the cell texts below are
    // set by column number.
    list->RebuildColumns();
    const char* rows[][4] = {{"棋圣", "九段", "2650", "12000"},
                             {"小明(阿明)", "五级", "1480", "300"},
                             {"楚河汉界", "三段", "1875", "8800"},
                             {"观棋不语", "一级", "1020", "50"}};
    for (const auto& row : rows) {
        const int at = list->InsertItem(list->GetItemCount(), Utf8ToGbk(row[0]));
        for (int c = 1; c < 4; ++c)
            list->SetItemText(at, c, Utf8ToGbk(row[c]));
    }
    // The rows are sorted by column 2, the score, once all are in. Selecting afterwards makes
    // index 1 mean the second row as displayed, not the second one inserted.
    list->SortItems(2, false);
    list->SelectItem(1);
    return list;
}

// The player menu as the list shows it: the player's name with a portrait, details in bold, call greyed.
QPixmap PlayerMenuShot()
{
    CIconMenu menu;
    menu.LoadMenu(IDR_PLAYER_MENU);
    // The submenu is reached through the menu, which therefore stays alive until the picture is
    // taken. The returned pixmap is a copy and does not need it.
    CIconMenu* popup = menu.GetSubMenu(0);
    const QString name = QString::fromUtf8("小明(阿明)");
    const IconImageList portraits = {Icon(151, 16)};
    popup->ModifyIconMenu(&name, 1900, &portraits, 0);
    popup->SetDefaultItem(1901);
    popup->CheckMenuItem(1903, MF_BYCOMMAND | MF_CHECKED);
    popup->EnableMenuItem(1905, MF_BYCOMMAND | MF_GRAYED);
    QMenu* widget = popup->GetQMenu();
    // The menu is never popped up, so it is polished and given its preferred size by hand before
    // the grab.
    widget->ensurePolished();
    widget->resize(widget->sizeHint());
    // Making the third item active draws it highlighted, as it would be under the mouse.
    widget->setActiveAction(popup->GetItemAction(2));
    return widget->grab();
}

// The window owns the controls once they are in its layout, so the pointers are only for access
// and must not be deleted. They are valid as long as the window is.
struct Gallery {
    QWidget window;
    CSkinSplitterWnd* columns = nullptr;
    CSkinSplitterWnd* rows = nullptr;
    ClothPane* cloth = nullptr;
    std::vector<CSkinButton*> buttons;
    CSortListCtrl* list = nullptr;
    CHyperLinkStatic* link = nullptr;
    CHyperLinkStatic* hoveredLink = nullptr;
};

// The controls of one skin in one window: a splitter (skin bars) with the player list, a cloth pane above the
// buttons in their states, and the links.
void BuildGallery(Gallery& g, const CGameSkinManager& manager)
{
    g.window.resize(800, 420);
    auto* layout = new QVBoxLayout(&g.window);
    layout->setContentsMargins(0, 0, 0, 0);
    g.columns = new CSkinSplitterWnd(Qt::Horizontal);
    g.rows = new CSkinSplitterWnd(Qt::Vertical);
    for (CSkinSplitterWnd* splitter : {g.columns, g.rows}) {
        splitter->SetBarStyle(2);
        // The bar bitmaps come from the skin loaded at this moment, so the right skin has to be
        // current before the gallery is built.
        splitter->SetBarBitmaps(skinppGetBitmapRes("SplitterVerBK"), skinppGetBitmapRes("SplitterHorBK"));
    }
    g.cloth = new ClothPane(manager.GetJpgResource("TableCloth"));
    g.rows->addWidget(g.cloth);

    auto* controls = new QWidget;
    controls->setAutoFillBackground(true);
    auto* grid = new QGridLayout(controls);
    const char* captions[] = {"正常", "鼠标悬停", "按下", "禁用", "选中"};
    // The five buttons are made alike. Their order follows the captions (normal, hovered, pressed,
    // disabled, checked), and the states set at the end of this function use the same indexes.
    for (int i = 0; i < 5; ++i) {
        auto* button = new CSkinButton(QString::fromUtf8(captions[i]));
        button->SetButtonIcons(Icon(152, 20), CSkinButton::RestingIcon::Grey);
        button->ShiftButtonColor(0, -40, false);
        button->setMinimumSize(80, 34);
        grid->addWidget(button, 0, i);
        g.buttons.push_back(button);
    }
    auto* face = new CSkinButton;
    face->SetButtonIconIds(152, -2);
    face->setFixedSize(28, 28);
    face->SetButtonTip(QString::fromUtf8("表情"), true);
    grid->addWidget(face, 1, 0);
    g.link = new CHyperLinkStatic(QString::fromUtf8("玩家主页 http://example.org/"));
    g.hoveredLink = new CHyperLinkStatic(QString::fromUtf8("更多皮肤..."));
    grid->addWidget(g.link, 1, 1, 1, 2);
    grid->addWidget(g.hoveredLink, 1, 3, 1, 2);
    g.rows->addWidget(controls);

    g.list = PlayerList();
    g.columns->addWidget(g.rows);
    g.columns->addWidget(g.list);
    layout->addWidget(g.columns);
    // The sizes add up to 795 and 415, 5 less than the window's 800 and 420, which leaves room for
    // the bar between the panes.
    g.columns->setSizes({470, 325});
    g.rows->setSizes({250, 165});
    g.window.show();
    g.window.grab(); // lays everything out

    // The states are applied after the window has been shown and laid out. Button 0 is left alone
    // as the normal one, and button 1 has the focus as well as the hover state.
    g.buttons[1]->setFocus();
    Hover(*g.buttons[1]);
    g.buttons[2]->setDown(true);
    g.buttons[3]->setEnabled(false);
    g.buttons[4]->SetCheckMode(true);
    g.buttons[4]->SetButtonChecked(true, true);
    Hover(*g.hoveredLink);
}

} // namespace

TEST(SkinGallery, EveryControlInEverySkin)
{
    TempFolder home;
    // The manager's ini file lies in a temporary folder, so a skin chosen here is not carried over
    // to another run, while the skins themselves are read from the build's folder.
    CGameSkinManager manager(home / "xq.ini", kAppDir);
    ASSERT_EQ(manager.LoadSkin(), 1) << "no skins in " << kAppDir << "skins/";
    // With fewer than two skins the loop would not have to switch at all.
    ASSERT_GE(manager.GetInstalledSkins().size(), 2U);
    const char* docFolder = std::getenv("QNBE_DOC_SCREENSHOTS");
    for (const auto& [index, skinIni] : manager.GetInstalledSkins()) {
        const std::string folder = std::filesystem::path(skinIni).parent_path().filename().string();
        SCOPED_TRACE(folder);
        // LoadSkin has already made one skin current, and for that one the switch is left out.
        if (!manager.IsCurrentSkin(skinIni))
            ASSERT_EQ(manager.SwitchSkin(skinIni), 1);
        ASSERT_EQ(manager.GetCurrentSkinIndex(), index);

        // A new gallery is built for each skin after the switch, since its controls fetch their
        // bitmaps while being built. It is destroyed at the end of the pass, before the next
        // switch and before UnloadSkin.
        Gallery gallery;
        BuildGallery(gallery, manager);
        EXPECT_TRUE(gallery.cloth->HasCloth());
        // The bars show the skin's own tiles, anchored in the splitter's coordinates.
        const QImage tile = skinppGetBitmapRes("SplitterVerBK").toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(tile.isNull());
        // Both images are converted to the same format, so that equal colours also compare equal
        // as pixel values.
        const QImage shot = gallery.columns->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // In a QSplitter handle 0 is hidden, so handle 1 is the bar between the two panes. Its
        // geometry is relative to the splitter, as are the pixels of the grab.
        const QRect bar = gallery.columns->handle(1)->geometry();
        // Samples every seventh row, 2 pixels inside the bar. The modulo is taken from the
        // splitter's origin, not the bar's: with a tile 32 wide, x 472 would be compared with tile
        // column 24.
        for (int y = bar.top(); y <= bar.bottom(); y += 7)
            ASSERT_EQ(shot.pixel(bar.left() + 2, y), tile.pixel((bar.left() + 2) % tile.width(), y % tile.height()));

        SaveScreenshot(gallery.window, "controls-" + folder);
        SaveScreenshot(*gallery.columns, "splitter-" + folder);
        SaveScreenshot(*gallery.list, "sortlist-" + folder);
        // The link's parent is the pane that also holds the buttons, so this one picture shows
        // both.
        SaveScreenshot(*gallery.link->parentWidget(), "buttons-links-" + folder);
        PlayerMenuShot().save(QStringLiteral(QNBE_BINARY_DIR "/screenshots/iconmenu-%1.png")
                                  .arg(QString::fromStdString(folder)));
        // The pictures for the README are written only if the variable is set, and only for index
        // 0, so other skins do not overwrite them.
        if (docFolder != nullptr && index == 0) {
            std::filesystem::create_directories(docFolder);
            const QString out = QString::fromLocal8Bit(docFolder);
            gallery.window.grab().save(out + "/controls.png");
            PlayerMenuShot().save(out + "/player-menu.png");
        }
    }
    // By now the last gallery is gone, so no control is left that was drawn with the skin being
    // unloaded.
    manager.UnloadSkin();
}
