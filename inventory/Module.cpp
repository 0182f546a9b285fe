/*
 * Adds the twelve inventory windows to the program's form registry. Each call hands
 * FormRegistry::Register a key from tp::forms, the Chinese title and what FormRegistry::docked
 * builds for the window's class. The string given to docked is the class name without its leading
 * T, so TF_KcPd goes with F_KcPd.
 */
#include "Module.h"

#include "TF_KC_BJ.h"
#include "TF_KC_Change.h"
#include "TF_KC_ChangeCX.h"
#include "TF_KcPd.h"
#include "TF_Kc_ChangeSh.h"
#include "StockSheet.h"
#include "TF_BsByCX.h"
#include "TF_chbg.h"
#include "TF_kc_chkcqk.h"
#include "TF_kc_jxcbdqk.h"
#include "TF_kc_kcfbqk.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

void registerInventoryForms()
{
    namespace n = tp::forms;
    // One identifier names two things in these calls: n::TF_KC_Change is the registry key,
    // ::TF_KC_Change the window class.
    FormRegistry::Register(n::TF_KC_Change, QStringLiteral("库存调拔"), FormRegistry::docked<::TF_KC_Change>(QStringLiteral("F_KC_Change")));
    FormRegistry::Register(n::TF_Kc_ChangeSh, QStringLiteral("调拨审核"), FormRegistry::docked<::TF_Kc_ChangeSh>(QStringLiteral("F_Kc_ChangeSh")));
    FormRegistry::Register(n::TF_KC_ChangeCX, QStringLiteral("库存调拔查询"),
                           FormRegistry::docked<::TF_KC_ChangeCX>(QStringLiteral("F_KC_ChangeCX")));
    FormRegistry::Register(n::TF_KC_BJ, QStringLiteral("库存报警"), FormRegistry::docked<::TF_KC_BJ>(QStringLiteral("F_KC_BJ")));
    FormRegistry::Register(n::TF_KcPd, QStringLiteral("库存盘点"), FormRegistry::docked<::TF_KcPd>(QStringLiteral("F_KcPd")));
    // This title and F_Bsd, like the pair for F_Byd below, repeat the caption and formName that
    // sheetConfig sets in StockSheet.cpp; a change to one belongs in both.
    FormRegistry::Register(n::TF_Bsd, QStringLiteral("商品报损"), FormRegistry::docked<::TF_Bsd>(QStringLiteral("F_Bsd")));
    FormRegistry::Register(n::TF_Byd, QStringLiteral("商品报溢"), FormRegistry::docked<::TF_Byd>(QStringLiteral("F_Byd")));
    FormRegistry::Register(n::TF_BsByCX, QStringLiteral("报损报溢查询"), FormRegistry::docked<::TF_BsByCX>(QStringLiteral("F_BsByCX")));
    FormRegistry::Register(n::TF_chbg, QStringLiteral("串号变更"), FormRegistry::docked<::TF_chbg>(QStringLiteral("F_chbg")));
    FormRegistry::Register(n::TF_kc_chkcqk, QStringLiteral("串号库存情况"), FormRegistry::docked<::TF_kc_chkcqk>(QStringLiteral("F_kc_chkcqk")));
    FormRegistry::Register(n::TF_kc_kcfbqk, QStringLiteral("库存分布情况"), FormRegistry::docked<::TF_kc_kcfbqk>(QStringLiteral("F_kc_kcfbqk")));
    FormRegistry::Register(n::TF_kc_jxcbdqk, QStringLiteral("进销存变动情况"),
                           FormRegistry::docked<::TF_kc_jxcbdqk>(QStringLiteral("F_kc_jxcbdqk")));
}
