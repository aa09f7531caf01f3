// The header of the framework's lists: it can show which column the list is sorted by and in which direction
// (an arrow pointing up for ascending, down for descending, whatever the style's own convention).
#pragma once

#include <QHeaderView>

class CSortHeaderCtrl : public QHeaderView
{
    Q_OBJECT

public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    // Shows the arrow on the column (-1: none), up when ascending.
    void SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }

protected:
    // The arrow points up for an ascending sort and down for a descending one.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    int m_sortColumn = -1;
    bool m_ascending = true;
};
