#pragma once

#include <QWidget>

namespace vantrel {

// Sign-in by text-message code, as the studio or as a staff member.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;
};

} // namespace vantrel
