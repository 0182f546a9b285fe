/*
 * Turns a menu pick into a query: the two dates are worked out when the item is triggered, written
 * to the pickers, and only then is the button clicked.
 */
#include "U_Public_DateMenu.h"

#include "U_Public_Dates.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateEdit>
#include <QMenu>

namespace U_Public {

void Set_Select_Date(QDateEdit* ds1, QDateEdit* ds2, QAbstractButton* Bit, int zt)
{
    const std::optional<DateRange> range = Select_Date_Range(zt, QDate::currentDate());
    if (!range)
        return;
    if (ds1)
        ds1->setDate(range->start);
    if (ds2)
        ds2->setDate(range->end);
    if (Bit)
        Bit->click();
}

} // namespace U_Public

namespace U_Public {

QMenu* QuickDateMenu(QWidget* parent, QDateEdit* ds1, QDateEdit* ds2, QAbstractButton* Bit)
{
    auto* m = new QMenu(parent);
    for (int zt = 0; zt < 8; ++zt) {
        if (zt == 3 || zt == 7) m->addSeparator();
        QAction* a = m->addAction(Select_Date_Caption(zt));
        a->setData(zt);
        // The menu is the connection's context, while pickers and button are captured as plain
        // pointers and must outlive it.
        QObject::connect(a, &QAction::triggered, m, [ds1, ds2, Bit, zt] { Set_Select_Date(ds1, ds2, Bit, zt); });
    }
    return m;
}

} // namespace U_Public
