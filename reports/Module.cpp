#include "Module.h"

#include "TF_P_cghz.h"
#include "TF_p_jjfx.h"
#include "TF_p_jhyfx.h"
#include "TF_p_ghssjgz.h"
#include "TF_p_ghsspxs.h"
#include "TF_ghschkc.h"
#include "TF_spxsfx.h"

// sales reports
#include "TF_s_xshz.h"
#include "TF_s_xsrb.h"
#include "TF_s_ygxsfx.h"
#include "TF_POS_xscx.h"
#include "TF_s_khxfnl.h"
#include "TF_s_xsyfx.h"
#include "TF_s_khsjgz.h"
#include "TF_s_khxsfx.h"
#include "TF_hygztj.h"
#include "TF_s_zxsptj.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerReportForms()
{
    namespace n = tp::forms;
    FormRegistry::Register(n::TF_P_cghz, QStringLiteral("采购汇总报表"), FormRegistry::docked<::TF_P_cghz>(QStringLiteral("F_P_cghz")));
    FormRegistry::Register(n::TF_p_jjfx, QStringLiteral("商品进价分析"), FormRegistry::docked<::TF_p_jjfx>(QStringLiteral("F_p_jjfx")));
    FormRegistry::Register(n::TF_p_jhyfx, QStringLiteral("商品进货月分析"), FormRegistry::docked<::TF_p_jhyfx>(QStringLiteral("F_p_jhyfx")));
    FormRegistry::Register(n::TF_p_ghssjgz, QStringLiteral("供货商事件跟踪"), FormRegistry::docked<::TF_p_ghssjgz>(QStringLiteral("F_p_ghssjgz")));
    FormRegistry::Register(n::TF_p_ghsspxs, QStringLiteral("供货商商品销售查询"), FormRegistry::docked<::TF_p_ghsspxs>(QStringLiteral("F_p_ghsspxs")));
    FormRegistry::Register(n::TF_ghschkc, QStringLiteral("供货商串号库存情况"), FormRegistry::docked<::TF_ghschkc>(QStringLiteral("F_ghschkc")));
    FormRegistry::Register(n::TF_ghschxsqk, QStringLiteral("供货商串号销售情况"), FormRegistry::docked<::TF_ghschxsqk>(QStringLiteral("F_ghschxsqk")));
    FormRegistry::Register(n::TF_spxsfx, QStringLiteral("商品销售分析"), FormRegistry::docked<::TF_spxsfx>(QStringLiteral("F_spxsfx")));

    // sales reports
    FormRegistry::Register(n::TF_s_xshz, QStringLiteral("销售汇总报表"), FormRegistry::docked<::TF_s_xshz>(QStringLiteral("F_s_xshz")));
    FormRegistry::Register(n::TF_s_xsrb, QStringLiteral("销售日报"), FormRegistry::docked<::TF_s_xsrb>(QStringLiteral("F_s_xsrb")));
    FormRegistry::Register(n::TF_s_xsyb, QStringLiteral("销售月报"), FormRegistry::docked<::TF_s_xsyb>(QStringLiteral("F_s_xsyb")));
    FormRegistry::Register(n::TF_s_ygxsfx, QStringLiteral("员工销售能力分析"), FormRegistry::docked<::TF_s_ygxsfx>(QStringLiteral("F_s_ygxsfx")));
    FormRegistry::Register(n::TF_POS_xscx, QStringLiteral("前台POS销售查询"), FormRegistry::docked<::TF_POS_xscx>(QStringLiteral("F_POS_xscx")));
    FormRegistry::Register(n::TF_s_khxfnl, QStringLiteral("客户消费能力排行"), FormRegistry::docked<::TF_s_khxfnl>(QStringLiteral("F_s_khxfnl")));
    FormRegistry::Register(n::TF_s_xsyfx, QStringLiteral("商品销售月分析"), FormRegistry::docked<::TF_s_xsyfx>(QStringLiteral("F_s_xsyfx")));
    FormRegistry::Register(n::TF_s_khsjgz, QStringLiteral("客户事件跟踪"), FormRegistry::docked<::TF_s_khsjgz>(QStringLiteral("F_s_khsjgz")));
    FormRegistry::Register(n::TF_s_khxsfx, QStringLiteral("客户销售跟踪分析"), FormRegistry::docked<::TF_s_khxsfx>(QStringLiteral("F_s_khxsfx")));
    FormRegistry::Register(n::TF_hygztj, QStringLiteral("会员跟踪统计"), FormRegistry::docked<::TF_hygztj>(QStringLiteral("F_hygztj")));
    FormRegistry::Register(n::TF_s_zxsptj, QStringLiteral("滞销商品查询"), FormRegistry::docked<::TF_s_zxsptj>(QStringLiteral("F_s_zxsptj")));
    FormRegistry::Register(n::TF_chcx, QStringLiteral("串号变动查询"), FormRegistry::docked<::TF_chcx>(QStringLiteral("F_chcx")));
}
