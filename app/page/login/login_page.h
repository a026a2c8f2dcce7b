#pragma once

#include <QWidget>

namespace vantrel {

class LoginForm;
class LoginLeft;
class MyTitleBar;

// Sign-in by text-message code, as the studio or as a staff member: the
// picture half at the left, the form centred in the right half, and the
// title bar with the window buttons over both. Narrower than 1000 pixels
// it shows nothing.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumShownWidth = 1000;
    static constexpr int titleBarHeight = 42;

    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    LoginForm *form() const { return _form; }
    LoginLeft *left() const { return _left; }
    MyTitleBar *titleBar() const { return _titleBar; }
    // False while the page is too narrow to show its content.
    bool showsContent() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_content;
    LoginLeft *_left;
    LoginForm *_form;
    QWidget *_bar;
    MyTitleBar *_titleBar;
};

} // namespace vantrel
