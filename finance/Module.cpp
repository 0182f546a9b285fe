/*
 * Registers the finance forms with FormRegistry under the names by which they are opened, each
 * with a caption and a way to show it and, for the modal ones, a maker. The expense and income
 * forms share two classes and differ just in the MoneyKind passed to the local helpers, while the
 * two business reports are docked. Registration has to come before a form is opened by name, and
 * it loads the resources with the shift statement's template first.
 */
#include "Module.h"

#include "F_Money_Jyqk.h"
#include "F_Money_Out.h"
#include "F_Money_Yh.h"
#include "F_Set_Fy_Sr.h"
#include "F_jb.h"
#include "MoneyRecordDialog.h"
#include "TFzhcx.h"
#include "TF_yybb.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

namespace {

void registerMoneyRecord(const QString& name, const MoneyKind& kind)
{
    // The lambda outlives this call and holds a reference, so kind must live as long as the
    // registration; expense() and income() return function statics, which do.
    auto make = [&kind]() -> QWidget* { return new TMoneyRecordDialog(kind); };
    FormRegistry::Register(name, kind.caption, FormRegistry::modal(make), make);
}

void registerMoneyList(const QString& name, const MoneyKind& kind)
{
    auto make = [&kind]() -> QWidget* { return new TF_Money_Out(kind); };
    FormRegistry::Register(name, kind.listCaption, FormRegistry::modal(make, true), make);
}

} // namespace

void registerFinanceForms()
{
    // the shift statement's template is kept in the program
    Q_INIT_RESOURCE(finance);
    namespace n = tp::forms;
    registerMoneyList(n::TF_Money_Out, MoneyKind::expense());
    registerMoneyList(n::TF_Money_In, MoneyKind::income());
    registerMoneyRecord(n::TF_Money_OutAdd, MoneyKind::expense());
    registerMoneyRecord(n::TF_Money_InAdd, MoneyKind::income());
    FormRegistry::Register(n::TF_Money_Yh, QStringLiteral("现金银行"), FormRegistry::modal<TF_Money_Yh>(true),
                           FormRegistry::maker<TF_Money_Yh>());
    FormRegistry::Register(n::TF_Money_Jyqk, QStringLiteral("经营情况表(利润表)"), FormRegistry::modal<TF_Money_Jyqk>(true),
                           FormRegistry::maker<TF_Money_Jyqk>());
    FormRegistry::Register(n::TF_jb, QStringLiteral("当班营业数据"), FormRegistry::modal<TF_jb>(true), FormRegistry::maker<TF_jb>());
    FormRegistry::Register(n::TF_Set_Fy_Sr, QStringLiteral("费用设置"), FormRegistry::modal<TF_Set_Fy_Sr>(),
                           FormRegistry::maker<TF_Set_Fy_Sr>());

    // business history and report
    FormRegistry::Register(n::TFzhcx, QStringLiteral("经营历程"), FormRegistry::docked<::TFzhcx>(QStringLiteral("fzhcx")));
    FormRegistry::Register(n::TF_yybb, QStringLiteral("营业报表"), FormRegistry::docked<::TF_yybb>(QStringLiteral("F_yybb")));
}
