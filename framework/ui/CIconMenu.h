// The framework's context menus: a menu tree on QMenu whose items carry their own records (text, image, flags,
// command), with a bold default item, check marks, greyed items, separators, and operations that find, insert,
// change and remove items by position or by command anywhere in the tree.
//
// A CIconMenu is one level of the tree: a QMenu and, in menu order, one entry per item holding its record, its
// QAction and, for a popup item, the CIconMenu of the sub-menu (owned). A record always sits at the index of its
// item. Menus are built per showing from the definitions below (LoadMenu), adjusted, shown with TrackPopupMenu
// and destroyed. Qt draws the items (the style's own look); the records decide what is drawn.
#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class CIconMenu;

// Menu flags (the MF_ values of the menus these definitions come from).
constexpr unsigned MF_STRING = 0x0;
constexpr unsigned MF_BYCOMMAND = 0x0;
constexpr unsigned MF_ENABLED = 0x0;
constexpr unsigned MF_UNCHECKED = 0x0;
constexpr unsigned MF_GRAYED = 0x1;
constexpr unsigned MF_DISABLED = 0x2;
constexpr unsigned MF_CHECKED = 0x8;
constexpr unsigned MF_POPUP = 0x10;
constexpr unsigned MF_END = 0x80;
constexpr unsigned MF_OWNERDRAW = 0x100;
constexpr unsigned MF_BYPOSITION = 0x400;
constexpr unsigned MF_SEPARATOR = 0x800;
// Popup flags of TrackPopupMenu.
constexpr unsigned TPM_RIGHTBUTTON = 0x2;
constexpr unsigned TPM_NONOTIFY = 0x80;
constexpr unsigned TPM_RETURNCMD = 0x100;

// The menus of the client.
constexpr int IDR_PLAYER_MENU = 130; // popup: 1900 name, 1901 details, 1902-1904 level/score/silver, 1905 call
constexpr int IDR_SKIN_MENU = 131;   // popup: 32781 "更多皮肤..." (placeholder)

// The images an item can take one from (an image list).
using IconImageList = std::vector<QPixmap>;

// One item of a menu level.
struct IconMenuItem {
    QString text;         // null for none; a tab separates the accelerator text
    int imageIndex = -1;  // index in the item's own image, -1 none
    int imageSource = -1; // where the image came from (0 copied from an image list), -1 none
    unsigned flags = 0;   // MF_ values
    int command = 0;      // command id (0 for separators and popups)
    QPixmap image;        // the item's own image
    CIconMenu* subMenu = nullptr; // the sub-menu of a popup item (owned by the menu level)

    // Replaces the text (a null text clears it).
    void SetText(const QString& newText) { text = newText; }
    // The same from GBK bytes (null: clears it).
    void SetTextA(const char* gbk);
    // The text as GBK bytes, empty for none.
    std::string GetTextA() const;
};

// One line of a menu definition: flags (MF_POPUP opens a level, MF_END closes the level after the item), the
// command (none for a popup) and the text.
struct MenuTemplateItem {
    unsigned flags;
    int command;
    const char8_t* text;
};

class CIconMenu
{
public:
    CIconMenu();
    ~CIconMenu();
    CIconMenu(const CIconMenu&) = delete;
    CIconMenu& operator=(const CIconMenu&) = delete;

    // Builds the menu of the client with that id; 0 when the id is unknown.
    int LoadMenu(int resourceId);
    // Builds the menu from a definition (releases what was there first); 0 for an empty or unbalanced definition.
    int LoadMenuTemplate(const std::vector<MenuTemplateItem>& items);

    // Appends an item: command 0 makes a separator. The text is UTF-16 (QString); the A forms take GBK bytes.
    int AppendIconMenu(const QString& text, unsigned flags, int command, int imageSource = -1);
    // Appends a popup item holding `subMenu`.
    int AppendIconMenu(const QString& text, unsigned flags, std::unique_ptr<CIconMenu> subMenu, int imageSource = -1);
    int AppendIconMenuA(unsigned flags, int command, const char* gbk, int imageSource = -1);
    // Inserts an item before the position (MF_BYPOSITION; -1 or past the end: at the end) or before the item of
    // that command anywhere in the tree; 0 when the command is found nowhere.
    int InsertIconMenu(int positionOrCommand, const QString& text, unsigned flags, int command, int imageSource = -1);
    int InsertIconMenuA(int positionOrCommand, unsigned flags, int command, const char* gbk, int imageSource = -1);
    // Changes every item of that command in the tree: the text when given (non-null), the image: the source's
    // image at `index` when a source is given (none for a bad index), no image without one. 0 when the command is
    // found nowhere (nothing is added then).
    int ModifyIconMenu(const QString* text, int command, const IconImageList* source, int index);
    int ModifyIconMenuA(const char* gbk, int command, const IconImageList* source, int index);
    // Removes an item by position or by command (anywhere in the tree), with its record and, for a popup, its
    // whole sub-menu. 0 when there is no such item.
    int RemoveIconMenu(int positionOrCommand, unsigned flags);
    // Replaces the text of an item by position (0 outside this level) or by command (anywhere in the tree).
    int SetMenuText(int positionOrCommand, const QString& text, unsigned flags);
    // Checks (MF_CHECKED) or unchecks an item; the previous state (MF_CHECKED or 0), -1 when there is no item.
    int CheckMenuItem(int positionOrCommand, unsigned flags);
    // Greys (MF_GRAYED / MF_DISABLED) or enables an item; the previous state bits, -1 when there is no item.
    int EnableMenuItem(int positionOrCommand, unsigned flags);
    // The item of this command is shown in bold.
    void SetDefaultItem(int command);
    int GetDefaultItem() const { return m_defaultCommand; }
    // Releases every item, sub-menu and record.
    void DestroyMenu();

    // The level holding the (non-popup, non-separator) item of that command, searched depth-first in position
    // order, and its position; null with position -1 when none.
    CIconMenu* FindMenuForCommand(int command, int* position);
    // The same, skipping the (level, position) pairs already visited; the pair found is added to them.
    CIconMenu* FindNextMenuItem(int command, std::vector<std::pair<CIconMenu*, int>>& visited, int* position);

    int GetMenuItemCount() const { return static_cast<int>(m_entries.size()); }
    // The command of the item at the position: 0 for a separator, -1 for a popup or a bad position.
    int GetMenuItemID(int position) const;
    // The sub-menu of the popup item at the position, null when it is none.
    CIconMenu* GetSubMenu(int position) const;
    // The record of the item at the position, null outside this level.
    IconMenuItem* GetItemRecord(int position) const;
    // The QAction showing the item at the position, null outside this level.
    QAction* GetItemAction(int position) const;
    // The menu widget of this level.
    QMenu* GetQMenu() const { return m_menu.get(); }

    // Shows this level as a popup at the screen point for the owner and returns the command chosen, 0 for none.
    int TrackPopupMenu(unsigned flags, int x, int y, QWidget* owner);

private:
    struct Entry {
        std::unique_ptr<IconMenuItem> record;
        QAction* action = nullptr;
        std::unique_ptr<CIconMenu> subMenu;
    };
    int InsertEntry(int position, const QString& text, unsigned flags, int command, std::unique_ptr<CIconMenu> sub,
                    int imageSource);
    CIconMenu* FindLevel(int positionOrCommand, unsigned flags, int* position);
    void Refresh(Entry& entry) const;

    std::unique_ptr<QMenu> m_menu;
    std::vector<Entry> m_entries;
    int m_defaultCommand = 0;
};

// Shows a menu and returns the command chosen (0 for none); the default one runs QMenu::exec.
using PopupMenuRunner = std::function<int(CIconMenu& menu, const QPoint& at, QWidget* owner)>;
// Installs the runner used by TrackPopupMenu from now on (tests answer menus this way); an empty one restores
// the default.
void SetPopupMenuRunner(PopupMenuRunner runner);
