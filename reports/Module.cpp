/*
 * Enters eight report forms in the form registry, each as a name from tp::forms, a Chinese title
 * and a docked entry built for its form class. The calls do not use each other's results; a
 * further report needs its header above and one more Register line.
 */
#include "Module.h"

#include "TF_P_cghz.h"
#include "TF_p_jjfx.h"
#include "TF_p_jhyfx.h"
#include "TF_p_ghssjgz.h"
#include "TF_p_ghsspxs.h"
#include "TF_ghschkc.h"
#include "TF_spxsfx.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerReportForms()
{
    namespace n = tp::forms;
    // The same spelling stands for two things here: n:: picks the registered name and the leading
    // :: the form class.
    FormRegistry::Register(n::TF_P_cghz, QStringLiteral("采购汇总报表"), FormRegistry::docked<::TF_P_cghz>(QStringLiteral("F_P_cghz")));
    FormRegistry::Register(n::TF_p_jjfx, QStringLiteral("商品进价分析"), FormRegistry::docked<::TF_p_jjfx>(QStringLiteral("F_p_jjfx")));
    FormRegistry::Register(n::TF_p_jhyfx, QStringLiteral("商品进货月分析"), FormRegistry::docked<::TF_p_jhyfx>(QStringLiteral("F_p_jhyfx")));
    FormRegistry::Register(n::TF_p_ghssjgz, QStringLiteral("供货商事件跟踪"), FormRegistry::docked<::TF_p_ghssjgz>(QStringLiteral("F_p_ghssjgz")));
    FormRegistry::Register(n::TF_p_ghsspxs, QStringLiteral("供货商商品销售查询"), FormRegistry::docked<::TF_p_ghsspxs>(QStringLiteral("F_p_ghsspxs")));
    FormRegistry::Register(n::TF_ghschkc, QStringLiteral("供货商串号库存情况"), FormRegistry::docked<::TF_ghschkc>(QStringLiteral("F_ghschkc")));
    // This form class has no header of its own name; its declaration arrives through the headers
    // included above.
    FormRegistry::Register(n::TF_ghschxsqk, QStringLiteral("供货商串号销售情况"), FormRegistry::docked<::TF_ghschxsqk>(QStringLiteral("F_ghschxsqk")));
    FormRegistry::Register(n::TF_spxsfx, QStringLiteral("商品销售分析"), FormRegistry::docked<::TF_spxsfx>(QStringLiteral("F_spxsfx")));
}
