#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace vantrel {

class ComboDetailController;

// The narrow column that looks like the package's page in the mini
// program: the cover and the detail images.
class ComboPhoneView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int narrowWidth = 350;

    explicit ComboPhoneView(qint64 comboId, QWidget *parent = nullptr);
    ~ComboPhoneView() override;

    void setExpanded(bool expanded);
    ComboDetailController *controller() const;

private:
    qint64 _comboId;
    bool _expanded = false;
};

} // namespace vantrel
