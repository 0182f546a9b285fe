// The supplier payment dialog after the real start-up asks before its ticked documents are lost.
#include "TF_FK.h"
#include "purchasing_test_support.h"

#include "client_shell/tests/dialog_closing_support.h"

using namespace purchasetest;

namespace {

class PurchaseDialogClosing : public ShopTest {};

TEST_P(PurchaseDialogClosing, EscTheCloseButtonAndQuitAskBeforeTheTickedDocumentsAreLost)
{
    shelltest::expectAsksBeforeLinesAreLost({"supplier payment", [](QWidget* p) { return new TF_FK_FKD(p); }, "CDS_mx", "BitBtn2", "有单据正在付款是否确认要退出?"},
                                 main.get());
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseDialogClosing, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
