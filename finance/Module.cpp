#include "Module.h"

#include "F_Set_Fy_Sr.h"
#include "MoneyRecordDialog.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

namespace {

void registerMoneyRecord(const QString& name, const MoneyKind& kind)
{
    auto make = [&kind]() -> QWidget* { return new TMoneyRecordDialog(kind); };
    FormRegistry::Register(name, kind.caption, FormRegistry::modal(make), make);
}

} // namespace

void registerFinanceForms()
{
    namespace n = tp::forms;
    registerMoneyRecord(n::TF_Money_OutAdd, MoneyKind::expense());
    registerMoneyRecord(n::TF_Money_InAdd, MoneyKind::income());
    FormRegistry::Register(n::TF_Set_Fy_Sr, QStringLiteral("费用设置"), FormRegistry::modal<TF_Set_Fy_Sr>(),
                           FormRegistry::maker<TF_Set_Fy_Sr>());
}
