// The sales side's document dialogs after the real start-up: the loan return, the loan-to-sale and
// the customer payment ask before their unsaved lines (the ticked documents) are lost.
#include "TF_SK.h"
#include "TF_jzxs.h"
#include "TF_khhh.h"
#include "sales_test_support.h"

#include "client_shell/tests/dialog_closing_support.h"

using namespace salestest;

namespace {

const shelltest::ClosingDialog kDialogs[] = {
    {"loan return", [](QWidget* p) { return new TF_khhh(p); }, "ClientDataSet1", "Button_exit", "有商品正在还货是否确认要退出?"},
    {"loan to sale", [](QWidget* p) { return new TF_jzxs(p); }, "ClientDataSet1", "Button_exit", "有商品正在借货转销售是否确认要退出?"},
    {"customer payment", [](QWidget* p) { return new TF_SK_SKD(p); }, "CDS_mx", "BitBtn2", "有单据正在收款是否确认要退出?"},
};

class SalesDialogClosing : public ShopTest {};

TEST_P(SalesDialogClosing, EscTheCloseButtonAndQuitAskBeforeTheLinesAreLost)
{
    for (const shelltest::ClosingDialog& d : kDialogs) expectAsksBeforeLinesAreLost(d, main.get());
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesDialogClosing, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
