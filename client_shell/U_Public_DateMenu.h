#pragma once
// The widget side of the quick date menu: sets a query window's two date pickers and runs its query.
class QAbstractButton;
class QDateEdit;

namespace U_Public {

// Sets ds1 and ds2 to the dates of item zt (on today's date) and clicks Bit. Any other zt changes
// nothing and clicks nothing. Popup items with tags 0 to 7 share one handler passing their tag.
void Set_Select_Date(QDateEdit* ds1, QDateEdit* ds2, QAbstractButton* Bit, int zt);

} // namespace U_Public

class QMenu;
class QWidget;

namespace U_Public {

// The quick date menu of a query window: 今天, 昨天, 前天, —, 本周, 上周, 本月, 上月, —, 所有, items
// tagged 0 to 7, each running Set_Select_Date with its tag. The menu belongs to parent.
QMenu* QuickDateMenu(QWidget* parent, QDateEdit* ds1, QDateEdit* ds2, QAbstractButton* Bit);

} // namespace U_Public
