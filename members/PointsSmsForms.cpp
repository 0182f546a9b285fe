/*
 * Registers the points, SMS and reminder forms, each under a name constant with its caption, a way
 * to open it and a maker. The two points management forms open docked, the others modal.
 */
#include "Registration.h"

#include "TF_Remind.h"
#include "TF_SMS.h"
#include "TF_member_hyjf.h"
#include "TF_member_jffa.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerPointsSmsForms()
{
    using tp::forms::TF_Integral_Add;
    using tp::forms::TF_Integral_Dec;
    FormRegistry::Register(tp::forms::TF_member_jffa, QStringLiteral("积分方案设置"), FormRegistry::docked<TF_member_jffa>("F_member_jffa"),
                           FormRegistry::maker<TF_member_jffa>());
    FormRegistry::Register(tp::forms::TF_member_hyjf, QStringLiteral("会员积分管理"), FormRegistry::docked<TF_member_hyjf>("F_member_hyjf"),
                           FormRegistry::maker<TF_member_hyjf>());
    // The using declarations above make the bare name mean the constant from tp::forms, which
    // hides the class of the same name in this function. The leading :: in the template arguments
    // picks the class.
    FormRegistry::Register(TF_Integral_Add, QStringLiteral("会员积分增加"), FormRegistry::modal<::TF_Integral_Add>(),
                           FormRegistry::maker<::TF_Integral_Add>());
    FormRegistry::Register(TF_Integral_Dec, QStringLiteral("会员积分减少"), FormRegistry::modal<::TF_Integral_Dec>(),
                           FormRegistry::maker<::TF_Integral_Dec>());
    FormRegistry::Register(tp::forms::TF_Remind, QStringLiteral("提醒查询"), FormRegistry::modal<TF_Remind>(true), FormRegistry::maker<TF_Remind>());
    FormRegistry::Register(tp::forms::TF_SMS, QStringLiteral("短信群发"), FormRegistry::modal<TF_SMS>(true), FormRegistry::maker<TF_SMS>());
}
