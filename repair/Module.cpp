/*
 * Fills the form registry with the windows and dialogs of the repair module. Each entry ties a
 * form name to a caption and a way of opening, docked for the windows and modal for the dialogs.
 * The modal entries also pass a maker as the last argument.
 */
#include "Module.h"

#include "PickupDialog.h"
#include "TF_Wx_Fcfh.h"
#include "TF_Wx_Fcwx.h"
#include "TF_Wx_FcwxAdd.h"
#include "TF_Wx_GjAdd.h"
#include "TF_Wx_Gjpg.h"
#include "TF_Wx_Khqj.h"
#include "TF_Wx_Pg.h"
#include "TF_Wx_PgAdd.h"
#include "TF_Wx_Plfc.h"
#include "TF_Wx_Scfh.h"
#include "TF_Wx_Sms.h"
#include "TF_Wx_Wxd.h"
#include "TF_Wx_WxdAdd.h"
#include "TF_Wx_Wxdj.h"
#include "TF_Wx_Wxjscx.h"
#include "TF_Wx_Wxwc.h"
#include "TF_Wx_WxwcAdd.h"
#include "TF_Wx_Wxxm.h"
#include "TF_Wx_Ygwxtj.h"
#include "TF_Wxdj_Add.h"
#include "TF_Wxxm_Add.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

// The n:: prefix matters because form names are spelled like the classes: n::TF_Wx_Wxdj is the
// name handed to the registry, while the bare TF_Wx_Wxdj in docked<> is the window class.
void registerRepairForms()
{
    namespace n = tp::forms;
    using R = FormRegistry;
    // A docked entry passes a string that is the class name without its leading T, here F_Wx_Wxdj;
    // a new docked entry should keep to that pattern.
    R::Register(n::TF_Wx_Wxdj, QStringLiteral("维修登记"), R::docked<TF_Wx_Wxdj>(QStringLiteral("F_Wx_Wxdj")));
    R::Register(n::TF_Wxdj_Add, QStringLiteral("添加维修登记"), R::modal<TF_Wxdj_Add>(), R::maker<TF_Wxdj_Add>());
    R::Register(n::TF_Wx_Fcwx, QStringLiteral("返厂(维修点)维修登记"), R::docked<TF_Wx_Fcwx>(QStringLiteral("F_Wx_Fcwx")));
    R::Register(n::TF_Wx_FcwxAdd, QStringLiteral("返厂(维修点)登记"), R::modal<TF_Wx_FcwxAdd>(), R::maker<TF_Wx_FcwxAdd>());
    R::Register(n::TF_Wx_Plfc, QStringLiteral("批量返厂"), R::modal<TF_Wx_Plfc>(), R::maker<TF_Wx_Plfc>());
    R::Register(n::TF_Wx_Scfh, QStringLiteral("送厂返回"), R::docked<TF_Wx_Scfh>(QStringLiteral("F_Wx_Scfh")));
    R::Register(n::TF_Wx_Fcfh, QStringLiteral("送厂(维修点)返回"), R::modal<TF_Wx_Fcfh>(), R::maker<TF_Wx_Fcfh>());
    R::Register(n::TF_Wx_Gjpg, QStringLiteral("维修估价"), R::docked<TF_Wx_Gjpg>(QStringLiteral("F_Wx_Gjpg")));
    R::Register(n::TF_Wx_GjAdd, QStringLiteral("添加维修估价"), R::modal<TF_Wx_GjAdd>(), R::maker<TF_Wx_GjAdd>());
    R::Register(n::TF_Wx_Pg, QStringLiteral("维修派工"), R::docked<TF_Wx_Pg>(QStringLiteral("F_Wx_Pg")));
    R::Register(n::TF_Wx_PgAdd, QStringLiteral("添加维修派工"), R::modal<TF_Wx_PgAdd>(), R::maker<TF_Wx_PgAdd>());
    R::Register(n::TF_Wx_Wxwc, QStringLiteral("维修完成"), R::docked<TF_Wx_Wxwc>(QStringLiteral("F_Wx_Wxwc")));
    R::Register(n::TF_Wx_WxwcAdd, QStringLiteral("添加维修完成"), R::modal<TF_Wx_WxwcAdd>(), R::maker<TF_Wx_WxwcAdd>());
    R::Register(n::TF_Wx_Khqj, QStringLiteral("取机结算"), R::docked<TF_Wx_Khqj>(QStringLiteral("F_Wx_Khqj")));
    // The pickup settlement has two dialogs, one captioned for orders sent out (返厂) and one for
    // repairs in the shop (店内维修), each under its own form name.
    R::Register(n::TF_Wx_KhqjAdd, QStringLiteral("客户取机结算(返厂)"), R::modal<TF_Wx_KhqjAdd>(), R::maker<TF_Wx_KhqjAdd>());
    R::Register(n::TF_Wx_KhqjAdd1, QStringLiteral("客户取机结算(店内维修)"), R::modal<TF_Wx_KhqjAdd1>(), R::maker<TF_Wx_KhqjAdd1>());
    // The one docked window here that also registers a maker; the other docked entries leave that
    // argument to its default.
    R::Register(n::TF_Wx_Wxxm, QStringLiteral("维修项目"), R::docked<TF_Wx_Wxxm>(QStringLiteral("F_Wx_Wxxm")), R::maker<TF_Wx_Wxxm>());
    R::Register(n::TF_Wxxm_Add, QStringLiteral("添加维修项目"), R::modal<TF_Wxxm_Add>(), R::maker<TF_Wxxm_Add>());
    R::Register(n::TF_Wx_Wxd, QStringLiteral("维修点设置"), R::docked<TF_Wx_Wxd>(QStringLiteral("F_Wx_Wxd")));
    R::Register(n::TF_Wx_WxdAdd, QStringLiteral("添加维修点"), R::modal<TF_Wx_WxdAdd>(), R::maker<TF_Wx_WxdAdd>());
    R::Register(n::TF_Wx_Wxjscx, QStringLiteral("维修结算查询"), R::docked<TF_Wx_Wxjscx>(QStringLiteral("F_Wx_Wxjscx")));
    R::Register(n::TF_Wx_Ygwxtj, QStringLiteral("员工维修统计"), R::docked<TF_Wx_Ygwxtj>(QStringLiteral("F_Wx_Ygwxtj")));
    R::Register(n::TF_Wx_Sms, QStringLiteral("短信模板"), R::modal<TF_Wx_Sms>(), R::maker<TF_Wx_Sms>());
}
