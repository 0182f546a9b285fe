#pragma once
#include "client_shell/F_Main.h"

class TF_Sample : public TDockForm {
    Q_OBJECT
public:
    TF_Sample();
};
