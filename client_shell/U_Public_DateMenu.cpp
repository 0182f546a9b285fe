#include "U_Public_DateMenu.h"

#include "U_Public_Dates.h"

#include <QAbstractButton>
#include <QDateEdit>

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
