/*
 * Adds a sort arrow to a clickable horizontal header, keeping the sorted column and direction in
 * its own fields for use at paint time.
 */
#include "framework/ui/CSortHeaderCtrl.h"

#include <QStyleOptionHeader>

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
}

void CSortHeaderCtrl::SetSortColumn(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    // A negative column hides the arrow and means unsorted.
    setSortIndicatorShown(column >= 0);
    setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CSortHeaderCtrl::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Set after the base call, which fills in the option and would otherwise overwrite this arrow.
    if (m_sortColumn >= 0 && logicalIndex == m_sortColumn)
        option->sortIndicator = m_ascending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
}
