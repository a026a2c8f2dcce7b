#pragma once

#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class AuthController;

// The full page "商户认证": the title bar with the breadcrumb and the
// application's badge, and a body that follows the application: loading,
// the choice of subject type, the payment platform's progress with the
// signing code, or the three-step form. Only the main account may use
// it: a staff member is told so and the page closes, having asked the
// backend nothing.
class AuthPage : public QWidget
{
    Q_OBJECT
public:
    explicit AuthPage(QWidget *parent = nullptr);
    ~AuthPage() override;

    static QString routeName();
    // Pushes the page over the home page.
    static bool open();

    AuthController *controller() const;
    // The notice shown to a staff member (nullptr otherwise).
    QWidget *staffNotice() const;

    // The payment platform's state group of `wxInfo`'s "applyment_state":
    // 0 unknown, 1 in audit, 2 to be confirmed, 3 to be signed, 4 signing,
    // 5 finished.
    static int stateGroup(const QString &state);

    // The form's image flow: picks a file, checks its size, uploads it,
    // stores the key and has it read. Kind 0 licence, 1 portrait, 2 emblem.
    void pickImage(int kind);
    // "保存草稿", "下一步" and "提交审核" of the bottom bar.
    void saveDraft();
    void nextStep();
    void submit();
    // The confirmation of the breadcrumb and "修改".
    void askClearSubjectType();

private:
    void _leave();
    void _rebuild();
    QWidget *_titleBar();
    QWidget *_subjectChoice();
    QWidget *_progressView();
    QWidget *_formView();
    QWidget *_stepItem(bool current, bool checked, const QString &title, const QString &desc, bool last,
                       std::function<void()> onClick, QWidget *extra = nullptr, int lineHeight = 54);
    QWidget *_signCode(const QString &url);
    QWidget *_buildForm();
    QWidget *_stepSubject();
    QWidget *_stepBusiness();
    QWidget *_stepAccount();
    QWidget *_input(const QString &field, const QString &hint, int maxLength, bool keyed = true);
    QWidget *_row(const QString &label, QWidget *field, const QStringList &notes, const QString &errorSlot);
    QWidget *_imageBox(const QString &field, int kind, std::function<void()> onRemove);
    QWidget *_example(const QString &path);
    QWidget *_dateRange(const QString &begin, const QString &end, const QString &errorSlot);
    void _previewImage(const QString &url);

    Lease<AuthController> _lease;
    QPointer<AuthController> _controller;
    QWidget *_title = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_column = nullptr;
    QPointer<QWidget> _notice;
    bool _staff = false;
    bool _rebuilding = false;
    // The step the form showed last (-1: no form).
    int _shownStep = -1;
};

} // namespace vantrel
