#include "Module.h"

#include "MoneyRecordDialog.h"
#include "TFzhcx.h"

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

    // business history and report
    FormRegistry::Register(n::TFzhcx, QStringLiteral("经营历程"), FormRegistry::docked<::TFzhcx>(QStringLiteral("fzhcx")));
}
