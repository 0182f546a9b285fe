/*
 * Declares a minimal dock form that adds just a constructor.
 */
#pragma once
#include "client_shell/DockForm.h"

class TF_Sample : public TDockForm {
    Q_OBJECT
public:
    TF_Sample();
};
