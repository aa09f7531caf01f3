/*
 * Keeps a tree of menu levels in which each entry's record holds the wanted state and its QAction
 * shows it. Loading a definition appends items level by level through InsertEntry, the one place
 * where entries are created. Later changes find the level and index first, by position in this
 * level or by command through the tree, then edit the record and call Refresh to copy it to the
 * action. The entry list and the QMenu's action list must stay in the same order, since positions
 * index the entries. Showing a menu goes through a replaceable runner shared by all menus.
 */
#include "framework/ui/CIconMenu.h"

#include "platform/qt/QtText.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include <algorithm>

namespace {

// A function-local static is built on first use, so the runner can be installed at any time; while
// it is empty, TrackPopupMenu falls back to RunMenu.
PopupMenuRunner& Runner()
{
    static PopupMenuRunner runner;
    return runner;
}

int RunMenu(CIconMenu& menu, const QPoint& at, QWidget* /*owner*/)
{
    // The call blocks until the menu closes and also returns actions chosen in sub-menus.
    // Dismissing the menu gives null, hence 0.
    const QAction* chosen = menu.GetQMenu()->exec(at);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

QString Text(const char8_t* utf8)
{
    return utf8 != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(utf8)) : QString();
}

// The player list's menu: the player's name, details, level, score and silver (shown by the pane) and calling
// the player.
const std::vector<MenuTemplateItem> kPlayerMenu = {
    {MF_POPUP | MF_END, 0, u8"玩家"},
    {MF_STRING, 1900, u8"hello"},
    {MF_SEPARATOR, 0, u8""},
    {MF_STRING, 1901, u8"详细信息"},
    {MF_SEPARATOR, 0, u8""},
    {MF_STRING, 1902, u8"级别"},
    {MF_STRING, 1903, u8"积分"},
    {MF_STRING, 1904, u8"银子"},
    {MF_SEPARATOR, 0, u8""},
    {MF_STRING | MF_END, 1905, u8"呼叫玩家"},
};

// The skin menu: the installed skins are put in front of the placeholder by the skin manager.
const std::vector<MenuTemplateItem> kSkinMenu = {
    {MF_POPUP | MF_END, 0, u8"皮肤"},
    {MF_STRING | MF_END, 32781, u8"更多皮肤..."},
};

} // namespace

void IconMenuItem::SetTextA(const char* gbk)
{
    text = gbk != nullptr ? FromGbk(gbk) : QString();
}

std::string IconMenuItem::GetTextA() const
{
    return text.isNull() ? std::string() : ToGbk(text);
}

CIconMenu::CIconMenu() : m_menu(std::make_unique<QMenu>()) {}

CIconMenu::~CIconMenu()
{
    DestroyMenu();
}

// An unknown id returns before anything is released, so the items already in the menu stay.
int CIconMenu::LoadMenu(int resourceId)
{
    switch (resourceId) {
    case IDR_PLAYER_MENU:
        return LoadMenuTemplate(kPlayerMenu);
    case IDR_SKIN_MENU:
        return LoadMenuTemplate(kSkinMenu);
    default:
        return 0;
    }
}

// Uses a stack of open levels instead of recursion. In the player menu the first line marks this
// level as ended but opens the sub-menu above it; command 1905 ends the sub-menu, and closeEnded
// then pops both. An empty stack after the last line means the definition was balanced. On an
// unbalanced one the result is 0 and the items appended so far remain until the next load or
// DestroyMenu.
int CIconMenu::LoadMenuTemplate(const std::vector<MenuTemplateItem>& items)
{
    DestroyMenu();
    if (items.empty())
        return 0;
    // The levels being filled, this one at the bottom, each with its end mark.
    std::vector<std::pair<CIconMenu*, bool>> stack = {{this, false}};
    // Popping repeats because one end mark can finish several levels: a parent whose last item was
    // the popup is already marked and waits only for its sub-menu.
    auto closeEnded = [&stack] {
        while (!stack.empty() && stack.back().second)
            stack.pop_back();
    };
    for (const MenuTemplateItem& item : items) {
        if (stack.empty())
            return 0; // items after the end of the menu
        const unsigned flags = item.flags & ~MF_END;
        if (item.flags & MF_POPUP) {
            // The parent is marked before the new level is pushed, while it is still on top of the
            // stack.
            if (item.flags & MF_END)
                stack.back().second = true;
            auto sub = std::make_unique<CIconMenu>();
            // The raw pointer is taken before ownership moves into the entry. It stays valid as
            // the entry list grows, because the level itself lives on the heap.
            CIconMenu* level = sub.get();
            stack.back().first->AppendIconMenu(Text(item.text), flags, std::move(sub), -1);
            stack.emplace_back(level, false);
        } else {
            stack.back().first->AppendIconMenu(Text(item.text), flags, item.command, -1);
            if (item.flags & MF_END)
                stack.back().second = true;
            closeEnded();
        }
    }
    if (!stack.empty())
        return 0;
    // The top level is a plain menu bar in the definitions; its records are kept by position.
    for (Entry& entry : m_entries)
        entry.record->flags = MF_BYPOSITION | (entry.subMenu ? MF_POPUP : 0);
    return 1;
}

int CIconMenu::AppendIconMenu(const QString& text, unsigned flags, int command, int imageSource)
{
    return InsertEntry(-1, text, flags, command, nullptr, imageSource);
}

int CIconMenu::AppendIconMenu(const QString& text, unsigned flags, std::unique_ptr<CIconMenu> subMenu,
                              int imageSource)
{
    // A null sub-menu is refused, since InsertEntry would otherwise turn the command 0 into a
    // separator.
    if (!subMenu)
        return 0;
    return InsertEntry(-1, text, flags | MF_POPUP, 0, std::move(subMenu), imageSource);
}

int CIconMenu::AppendIconMenuA(unsigned flags, int command, const char* gbk, int imageSource)
{
    return AppendIconMenu(gbk != nullptr ? FromGbk(gbk) : QString(), flags, command, imageSource);
}

int CIconMenu::InsertIconMenu(int positionOrCommand, const QString& text, unsigned flags, int command,
                              int imageSource)
{
    int position = positionOrCommand;
    CIconMenu* level = this;
    // MF_BYCOMMAND is 0 and cannot be tested, so the absence of MF_BYPOSITION means a command. The
    // lookup may switch to a deeper level and replaces the position with the index there.
    if (!(flags & MF_BYPOSITION)) {
        level = FindMenuForCommand(positionOrCommand, &position);
        if (level == nullptr)
            return 0;
    }
    // The position flag only says how to read the first argument, so it is kept out of the stored
    // record.
    return level->InsertEntry(position, text, flags & ~MF_BYPOSITION, command, nullptr, imageSource);
}

int CIconMenu::InsertIconMenuA(int positionOrCommand, unsigned flags, int command, const char* gbk, int imageSource)
{
    return InsertIconMenu(positionOrCommand, gbk != nullptr ? FromGbk(gbk) : QString(), flags, command, imageSource);
}

// Picks the kind of item in order: a sub-menu makes a popup, command 0 a separator, anything else
// a plain item. With 3 items, positions -1 and 5 both become 3, which appends.
int CIconMenu::InsertEntry(int position, const QString& text, unsigned flags, int command,
                           std::unique_ptr<CIconMenu> sub, int imageSource)
{
    const int count = GetMenuItemCount();
    if (position < 0 || position > count)
        position = count;
    Entry entry;
    entry.record = std::make_unique<IconMenuItem>();
    entry.record->text = text;
    entry.record->imageSource = imageSource;
    if (sub) {
        entry.record->flags = flags | MF_POPUP | MF_OWNERDRAW;
        entry.record->subMenu = sub.get();
        entry.subMenu = std::move(sub);
        // A popup is shown by the action that belongs to the sub-menu's own QMenu, while the other
        // actions are created here as children of this level's QMenu. RemoveIconMenu relies on
        // this difference.
        entry.action = entry.subMenu->m_menu->menuAction();
    } else if (command == 0) {
        entry.record->flags = MF_SEPARATOR | MF_OWNERDRAW;
        entry.action = new QAction(m_menu.get());
        entry.action->setSeparator(true);
    } else {
        entry.record->flags = flags | MF_OWNERDRAW;
        entry.record->command = command;
        entry.action = new QAction(m_menu.get());
        entry.action->setData(command);
    }
    // Must be read before the new entry goes into the list, while the index still names the item
    // to insert before. Null makes QMenu append.
    QAction* before = position < count ? m_entries[static_cast<std::size_t>(position)].action : nullptr;
    m_menu->insertAction(before, entry.action);
    Refresh(entry);
    m_entries.insert(m_entries.begin() + position, std::move(entry));
    return 1;
}

int CIconMenu::ModifyIconMenu(const QString* text, int command, const IconImageList* source, int index)
{
    std::vector<std::pair<CIconMenu*, int>> visited;
    int found = 0;
    int position = -1;
    // The visited pairs make each pass move on to the next item with the same command; without
    // them the first match would be found again forever.
    while (CIconMenu* level = FindNextMenuItem(command, visited, &position)) {
        Entry& entry = level->m_entries[static_cast<std::size_t>(position)];
        IconMenuItem& record = *entry.record;
        if (text != nullptr)
            record.text = *text;
        if (source != nullptr) {
            // The pixmap is copied into the record, so the item does not depend on the list
            // afterwards, and its image index becomes 0 whatever the source index was.
            const bool valid = index >= 0 && index < static_cast<int>(source->size());
            record.image = valid ? (*source)[static_cast<std::size_t>(index)] : QPixmap();
            record.imageIndex = 0;
            record.imageSource = 0;
        } else {
            // A null source clears the image even when the caller only wants to change the text.
            record.image = QPixmap();
            record.imageIndex = -1;
            record.imageSource = -1;
        }
        record.flags = (record.flags | MF_OWNERDRAW) & ~MF_BYPOSITION;
        level->Refresh(entry);
        ++found;
    }
    return found > 0 ? 1 : 0;
}

int CIconMenu::ModifyIconMenuA(const char* gbk, int command, const IconImageList* source, int index)
{
    // Null here means "leave the text alone", unlike in the append and insert forms, where it
    // gives an item without text.
    if (gbk == nullptr)
        return ModifyIconMenu(nullptr, command, source, index);
    const QString text = FromGbk(gbk);
    return ModifyIconMenu(&text, command, source, index);
}

CIconMenu* CIconMenu::FindLevel(int positionOrCommand, unsigned flags, int* position)
{
    if (flags & MF_BYPOSITION) {
        *position = positionOrCommand;
        // A position is checked against this level only; sub-menus are reached by command.
        return positionOrCommand >= 0 && positionOrCommand < GetMenuItemCount() ? this : nullptr;
    }
    return FindMenuForCommand(positionOrCommand, position);
}

int CIconMenu::RemoveIconMenu(int positionOrCommand, unsigned flags)
{
    int position = -1;
    CIconMenu* level = FindLevel(positionOrCommand, flags, &position);
    if (level == nullptr)
        return 0;
    // The record at the position goes with its item, whatever other items share its command.
    auto it = level->m_entries.begin() + position;
    // The entry is moved out first so that its record and sub-menu live until the function
    // returns, after the action has been taken off the QMenu.
    Entry entry = std::move(*it);
    level->m_entries.erase(it);
    level->m_menu->removeAction(entry.action);
    // A popup's action belongs to the sub-menu's QMenu and goes with it when the local entry is
    // destroyed; deleting it here would free it twice.
    if (!entry.subMenu)
        delete entry.action;
    return 1;
}

int CIconMenu::SetMenuText(int positionOrCommand, const QString& text, unsigned flags)
{
    int position = -1;
    CIconMenu* level = FindLevel(positionOrCommand, flags, &position);
    if (level == nullptr)
        return 0;
    Entry& entry = level->m_entries[static_cast<std::size_t>(position)];
    entry.record->text = text;
    level->Refresh(entry);
    return 1;
}

int CIconMenu::CheckMenuItem(int positionOrCommand, unsigned flags)
{
    int position = -1;
    CIconMenu* level = FindLevel(positionOrCommand, flags, &position);
    if (level == nullptr)
        return -1;
    Entry& entry = level->m_entries[static_cast<std::size_t>(position)];
    const int previous = static_cast<int>(entry.record->flags & MF_CHECKED);
    // The same flags argument selects the lookup and carries the new state: 0x408 checks the item
    // at a position, and 0x400 unchecks it. Other record bits are kept.
    entry.record->flags = (entry.record->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    level->Refresh(entry);
    return previous;
}

int CIconMenu::EnableMenuItem(int positionOrCommand, unsigned flags)
{
    int position = -1;
    CIconMenu* level = FindLevel(positionOrCommand, flags, &position);
    if (level == nullptr)
        return -1;
    Entry& entry = level->m_entries[static_cast<std::size_t>(position)];
    // Both bits are replaced together, so passing MF_ENABLED, which is 0, clears whichever was
    // set.
    const unsigned mask = MF_GRAYED | MF_DISABLED;
    const int previous = static_cast<int>(entry.record->flags & mask);
    entry.record->flags = (entry.record->flags & ~mask) | (flags & mask);
    level->Refresh(entry);
    return previous;
}

// The default belongs to this level alone; sub-menus keep their own. All entries are refreshed so
// the former default loses its bold font, and 0 leaves no item bold.
void CIconMenu::SetDefaultItem(int command)
{
    m_defaultCommand = command;
    for (Entry& entry : m_entries)
        Refresh(entry);
}

void CIconMenu::DestroyMenu()
{
    // Removing from the end keeps the remaining positions valid and avoids shifting entries.
    // Sub-menus are released recursively through their destructors.
    while (!m_entries.empty())
        RemoveIconMenu(GetMenuItemCount() - 1, MF_BYPOSITION);
}

CIconMenu* CIconMenu::FindMenuForCommand(int command, int* position)
{
    std::vector<std::pair<CIconMenu*, int>> visited;
    return FindNextMenuItem(command, visited, position);
}

// The position written belongs to the returned level, which may lie deep below this one. A failed
// sub-menu search sets it to -1, but a later match overwrites that.
CIconMenu* CIconMenu::FindNextMenuItem(int command, std::vector<std::pair<CIconMenu*, int>>& visited, int* position)
{
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const Entry& entry = m_entries[static_cast<std::size_t>(i)];
        // Popups are searched but never match themselves, since their command is 0.
        if (entry.subMenu) {
            if (CIconMenu* found = entry.subMenu->FindNextMenuItem(command, visited, position))
                return found;
            continue;
        }
        if (entry.record->command != command || (entry.record->flags & MF_SEPARATOR))
            continue;
        const std::pair<CIconMenu*, int> here{this, i};
        if (std::find(visited.begin(), visited.end(), here) != visited.end())
            continue;
        // Recording the pair, and not just the command, lets duplicates in one level or in several
        // be found one after another, provided no items are inserted or removed between calls.
        visited.push_back(here);
        *position = i;
        return this;
    }
    *position = -1;
    return nullptr;
}

int CIconMenu::GetMenuItemID(int position) const
{
    const IconMenuItem* record = GetItemRecord(position);
    // Popups are told apart by their sub-menu pointer, because their stored command of 0 would
    // look like a separator.
    if (record == nullptr || record->subMenu != nullptr)
        return -1;
    return record->command;
}

CIconMenu* CIconMenu::GetSubMenu(int position) const
{
    const IconMenuItem* record = GetItemRecord(position);
    return record != nullptr ? record->subMenu : nullptr;
}

IconMenuItem* CIconMenu::GetItemRecord(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    return m_entries[static_cast<std::size_t>(position)].record.get();
}

QAction* CIconMenu::GetItemAction(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    return m_entries[static_cast<std::size_t>(position)].action;
}

void CIconMenu::Refresh(Entry& entry) const
{
    const IconMenuItem& record = *entry.record;
    QAction& action = *entry.action;
    // A separator has nothing to show, so text or state set on its record stays in the record.
    if (record.flags & MF_SEPARATOR)
        return;
    action.setText(record.text.isNull() ? QString() : record.text);
    action.setEnabled(!(record.flags & (MF_GRAYED | MF_DISABLED)));
    // The action is checkable only while checked, so an unchecked item shows no empty check box.
    action.setCheckable((record.flags & MF_CHECKED) != 0);
    action.setChecked((record.flags & MF_CHECKED) != 0);
    action.setIcon(record.image.isNull() ? QIcon() : QIcon(record.image));
    QFont font = action.font();
    // The test for a nonzero command matters because the default command starts at 0, which would
    // otherwise match.
    font.setBold(record.subMenu == nullptr && record.command != 0 && record.command == m_defaultCommand);
    action.setFont(font);
}

// The flags have no effect: the chosen command is returned even without TPM_RETURNCMD.
int CIconMenu::TrackPopupMenu(unsigned /*flags*/, int x, int y, QWidget* owner)
{
    const PopupMenuRunner& runner = Runner();
    return runner ? runner(*this, QPoint(x, y), owner) : RunMenu(*this, QPoint(x, y), owner);
}

// Replaces the runner for all menus in the process, not for one menu.
void SetPopupMenuRunner(PopupMenuRunner runner)
{
    Runner() = std::move(runner);
}
