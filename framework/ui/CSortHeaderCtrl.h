// The header of the framework's lists: it can show which column the list is sorted by and in which direction.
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

private:
    int m_sortColumn = -1;
    bool m_ascending = true;
};
