#pragma once
// The slow movers "滞销商品查询": per goods the quantity taken in, sold and in stock over all time and
// the sold share of what was taken in.
#include "client_shell/queries/QueryForm.h"

class TF_s_zxsptj : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_s_zxsptj(QWidget* parent = nullptr);

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};

// The serial movements "串号变动查询": every movement of the serial numbers containing a text, each
// opening its document.
class TF_chcx : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_chcx(QWidget* parent = nullptr);

public slots:
    // The current movement's document in the viewer of its kind; nothing on an empty list.
    void viewDocument();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
