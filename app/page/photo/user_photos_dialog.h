#pragma once

#include "model/photo_draft.h"
#include "model/project.h"
#include "model/user_project.h"
#include "service/call_status.h"

#include <QList>
#include <QWidget>

class QListView;
class QPushButton;
class QStackedWidget;

namespace vantrel {

struct DialogHandle;
class ReadFailedView;

// "「nickname」选择的照片": the picks of one customer of the project, read
// page by page until a short page, in 5 columns of thumbnails (a veil with
// the name and size while hovered), and "快速分片" for exactly those files.
// Picks that could not be read show the failed state with its reason and
// "重新加载", never "该客户尚未选择照片".
class UserPhotosDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 1000;
    static constexpr int kColumns = 5;
    static constexpr int kGap = 15;
    static constexpr int kWidth = 800;
    static constexpr int kContentHeight = 700;

    UserPhotosDialog(const Project &project, const UserProject &user, QWidget *parent = nullptr);
    ~UserPhotosDialog() override;

    static DialogHandle open(QWidget *context, const Project &project, const UserProject &user);
    static QString title(const UserProject &user);

    bool isLoading() const { return _loading; }
    const QList<PhotoDraft> &photos() const { return _photos; }
    QListView *grid() const { return _grid; }
    QPushButton *extractButton() const { return _extract; }
    // "loading", "empty", "grid" or "failed".
    QString state() const;

private:
    void _load(qint64 offset);
    void _reload();
    void _show();

    Project _project;
    UserProject _user;
    bool _loading = true;
    QList<PhotoDraft> _photos;
    CallStatus _loadStatus = CallStatus::done();
    QStackedWidget *_states = nullptr;
    QListView *_grid = nullptr;
    QPushButton *_extract = nullptr;
    ReadFailedView *_failed = nullptr;
};

} // namespace vantrel
