#include "framework/ui/CSortHeaderCtrl.h"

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
    setSortIndicatorShown(column >= 0);
    setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
