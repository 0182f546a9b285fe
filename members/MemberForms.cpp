/*
 * Tells FormRegistry how to build the member forms, so that other code can open them by name
 * without knowing their classes. The docked forms are registered with an object name, the modal
 * dialogs with a maker as well.
 */
#include "Registration.h"

#include "Cards.h"
#include "MemberCentre.h"
#include "MemberImport.h"
#include "MemberRecord.h"
#include "MemberSpending.h"
#include "MemberTypes.h"
#include "StoredValue.h"
#include "TopUp.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerMemberRecordForms()
{
    namespace n = tp::forms;
    FormRegistry::Register(n::TF_MemberXF, QStringLiteral("会员消费统计"), FormRegistry::docked<TF_MemberXF>(QStringLiteral("F_MemberXF")));
    // The constructor of TF_Member sets the same object name, F_Member; keep the two alike.
    FormRegistry::Register(n::TF_Member, QStringLiteral("会员信息"), FormRegistry::docked<TF_Member>(QStringLiteral("F_Member")));
    FormRegistry::Register(n::TF_member_hycz, QStringLiteral("会员储值管理"),
                           FormRegistry::docked<TF_member_hycz>(QStringLiteral("F_member_hycz")));
    FormRegistry::Register(n::TF_member_hylx, QStringLiteral("会员类型设置"),
                           FormRegistry::docked<TF_member_hylx>(QStringLiteral("F_member_hylx")));
    FormRegistry::Register(n::TF_M_TypeBasic, QStringLiteral("添加会员类型"), FormRegistry::modal<TF_M_TypeBasic>(true),
                           FormRegistry::maker<TF_M_TypeBasic>());
    FormRegistry::Register(n::TF_MemberBasic, QStringLiteral("添加会员信息"), FormRegistry::modal<TF_MemberBasic>(true),
                           FormRegistry::maker<TF_MemberBasic>());
    FormRegistry::Register(n::TF_M_BasicMoney, QStringLiteral("收费确认"), FormRegistry::modal<TF_M_BasicMoney>(),
                           FormRegistry::maker<TF_M_BasicMoney>());
    // The member centre does not use this entry for its last page: it creates its own TF_ic,
    // unless F_ic is already open.
    FormRegistry::Register(n::TF_ic, QStringLiteral("会员IC卡设置"), FormRegistry::modal<TF_ic>(), FormRegistry::maker<TF_ic>());
    // TF_Member::changeCard creates this dialog directly, because it calls setMember before the
    // run and reads AdvEdit1 after it.
    FormRegistry::Register(n::TF_M_Change, QStringLiteral("会员换卡"), FormRegistry::modal<TF_M_Change>(),
                           FormRegistry::maker<TF_M_Change>());
    // importMembers opens the dialog by this name, and the enabled state of N_Import is bound to
    // it.
    FormRegistry::Register(n::TF_M_InputMerber_New, QStringLiteral("导入会员信息"), FormRegistry::modal<TF_M_InputMerber_New>(true),
                           FormRegistry::maker<TF_M_InputMerber_New>());
    // TF_Member::topUp also bypasses the registry here, in order to call setMember.
    FormRegistry::Register(n::TF_M_Money, QStringLiteral("会员交费"), FormRegistry::modal<TF_M_Money>(true),
                           FormRegistry::maker<TF_M_Money>());
    FormRegistry::Register(n::TF_hyczyh, QStringLiteral("储值优惠"), FormRegistry::modal<TF_hyczyh>(), FormRegistry::maker<TF_hyczyh>());
    FormRegistry::Register(n::TF_Print_Setup, QStringLiteral("小票设置"), FormRegistry::modal<TF_Print_Setup>(),
                           FormRegistry::maker<TF_Print_Setup>());
}
