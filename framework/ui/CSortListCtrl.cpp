/*
 * Keeps a flat table on a QTreeWidget whose columns come from a spec text and whose texts cross
 * the interface as GBK. The stored spec feeds both column building and title lookup, so a lookup
 * can be ahead of the live header until the columns are rebuilt. Rebuilding also refreshes the
 * cached formats, from which rows inserted later take their alignment, and puts the locks back on
 * the header. Each row's number sits under a private role in column 0, apart from the visible
 * text.
 */
#include "framework/ui/CSortListCtrl.h"

#include "framework/ui/ColumnSpec.h"
#include "platform/IniFile.h"
#include "platform/qt/QtText.h"

#include <QHeaderView>

namespace {

constexpr int kDataRole = Qt::UserRole + 1;

Qt::Alignment AlignmentOf(int format)
{
    // Only the two low bits choose the alignment, so other flags in the format do not disturb it;
    // whatever is neither right nor centre goes left.
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A row that sorts numbers by their value and other texts as texts.
class SortRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        // A row that is in no tree has no sort column, so it compares by column 0.
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        const QString a = text(column);
        const QString b = other.text(column);
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong x = a.toLongLong(&aNumber);
        const qlonglong y = b.toLongLong(&bNumber);
        // Both cells must parse as whole numbers: "9" then sorts before "10", which a text
        // comparison would reverse. An empty cell or "1.5" does not parse, so its pair is compared
        // as text.
        if (aNumber && bNumber)
            return x < y;
        return QString::localeAwareCompare(a, b) < 0;
    }
};

} // namespace

CSortListCtrl::CSortListCtrl(QWidget* parent) : QTreeWidget(parent), m_header(new CSortHeaderCtrl(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // QTreeWidget starts with one column; dropping it leaves the list without columns until
    // RebuildColumns runs.
    setColumnCount(0);
}

void CSortListCtrl::SetColumnSpec(const std::string& spec)
{
    m_columnSpec = spec;
}

void CSortListCtrl::RebuildColumns()
{
    const std::vector<ColumnDef> columns = ParseColumnSpec(m_columnSpec);
    // Going through zero discards the old header sections instead of reusing them. The rows stay,
    // which is why they are aligned again below.
    setColumnCount(0);
    setColumnCount(static_cast<int>(columns.size()));
    m_formats.clear();
    QStringList titles;
    for (const ColumnDef& column : columns) {
        titles << FromGbk(column.title);
        m_formats.push_back(column.format);
    }
    setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
        headerItem()->setTextAlignment(i, AlignmentOf(m_formats[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < topLevelItemCount(); ++i)
        ApplyAlignment(*topLevelItem(i));
    // Locks are kept by position, not by title, so after a rebuild a lock applies to whatever
    // column now has that index.
    ApplyLocks();
}

int CSortListCtrl::FindColumn(const std::string& title) const
{
    // Parsed anew on each call; the index fits the live columns only once RebuildColumns has run
    // for the same spec.
    const std::vector<ColumnDef> columns = ParseColumnSpec(m_columnSpec);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (IniNamesEqual(columns[i].title, title))
            return static_cast<int>(i);
    }
    return -1;
}

void CSortListCtrl::AddExtendedStyle(unsigned bits)
{
    m_extendedStyle |= bits;
    // Including the current state means this can switch full-row focus on but not off.
    setAllColumnsShowFocus((m_extendedStyle & LVS_EX_FULLROWSELECT) != 0 || allColumnsShowFocus());
}

int CSortListCtrl::DeselectAll()
{
    clearSelection();
    return GetItemCount();
}

int CSortListCtrl::SelectItem(int index)
{
    // An index past the last row is refused too, so topLevelItem below cannot return null.
    if (GetItemCount() == 0 || index < 0 || index >= GetItemCount())
        return GetItemCount();
    topLevelItem(index)->setSelected(true);
    setCurrentItem(topLevelItem(index));
    setFocus();
    return GetItemCount();
}

int CSortListCtrl::FindItemByData(std::intptr_t value) const
{
    // Rows start with data 0, so searching for 0 finds the first row that was given no number.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemData(i) == value)
            return i;
    }
    return -1;
}

bool CSortListCtrl::IsColumnLocked(int index) const
{
    return index >= 0 && index < kMaxLocks && m_locks[static_cast<std::size_t>(index)] == 1;
}

void CSortListCtrl::SetColumnLock(int index, bool locked)
{
    if (index < 0 || index >= kMaxLocks)
        return;
    // A lock may be set before its column exists: index 5 in a list of three columns is just
    // remembered until a rebuild makes at least six.
    m_locks[static_cast<std::size_t>(index)] = locked ? 1 : 0;
    ApplyLocks();
}

void CSortListCtrl::ApplyLocks()
{
    for (int i = 0; i < columnCount(); ++i)
        m_header->setSectionResizeMode(i, IsColumnLocked(i) ? QHeaderView::Fixed : QHeaderView::Interactive);
}

void CSortListCtrl::SortItems(int column, bool ascending)
{
    if (column < 0 || column >= columnCount())
        return;
    // Uses SortRow's comparison. This class does not turn on Qt's automatic sorting, so sorting
    // here does not by itself keep later inserts in order.
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_header->SetSortColumn(column, ascending);
}

int CSortListCtrl::InsertItem(int index, const std::string& text)
{
    // Negative indexes also append, rather than fail.
    if (index < 0 || index > GetItemCount())
        index = GetItemCount();
    auto* row = new SortRow();
    row->setText(0, FromGbk(text));
    row->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    ApplyAlignment(*row);
    insertTopLevelItem(index, row);
    return index;
}

bool CSortListCtrl::SetItemText(int item, int column, const std::string& text)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr || column < 0 || column >= columnCount())
        return false;
    row->setText(column, FromGbk(text));
    return true;
}

std::string CSortListCtrl::GetItemText(int item, int column) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr || column < 0 || column >= columnCount())
        return {};
    return ToGbk(row->text(column));
}

bool CSortListCtrl::SetItemData(int item, std::intptr_t data)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr)
        return false;
    row->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

std::intptr_t CSortListCtrl::GetItemData(int item) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    // The result 0 means either a missing row or a row whose number is 0.
    return row != nullptr ? static_cast<std::intptr_t>(row->data(0, kDataRole).toLongLong()) : 0;
}

bool CSortListCtrl::IsItemSelected(int item) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    return row != nullptr && row->isSelected();
}

bool CSortListCtrl::DeleteItem(int item)
{
    // Taking the row out passes its ownership to this method, hence the delete; a bad index gives
    // null, which delete ignores.
    QTreeWidgetItem* row = takeTopLevelItem(item);
    delete row;
    return row != nullptr;
}

void CSortListCtrl::DeleteAllItems()
{
    clear();
}

void CSortListCtrl::ApplyAlignment(QTreeWidgetItem& row) const
{
    for (std::size_t i = 0; i < m_formats.size(); ++i)
        row.setTextAlignment(static_cast<int>(i), AlignmentOf(m_formats[i]));
}
