// The repair dialogs holding lines after the real start-up: the estimate with an item or a part,
// and a new dispatch whose parts are not issued yet, ask before the lines are lost.
#include "TF_Wx_GjAdd.h"
#include "TF_Wx_PgAdd.h"
#include "repair_test_support.h"

#include "client_shell/tests/dialog_closing_support.h"

using namespace repairtest;

namespace {

const shelltest::ClosingDialog kDialogs[] = {
    {"estimate, an item", [](QWidget* p) { return new TF_Wx_GjAdd(p); }, "CDS_Gj", "Button2", "有维修项目正在估价是否确认要退出?"},
    {"estimate, a part", [](QWidget* p) { return new TF_Wx_GjAdd(p); }, "Cds_Pj", "Button2", "有维修项目正在估价是否确认要退出?"},
    {"dispatch with parts", [](QWidget* p) { return new TF_Wx_PgAdd(p); }, "Cds_Pj", "Button2", "有配件正在派工是否确认要退出?"},
};

class RepairDialogClosing : public Shop {};

TEST_P(RepairDialogClosing, EscTheCloseButtonAndQuitAskBeforeTheLinesAreLost)
{
    for (const shelltest::ClosingDialog& d : kDialogs) expectAsksBeforeLinesAreLost(d, main.get());
}

INSTANTIATE_TEST_SUITE_P(Engines, RepairDialogClosing, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
