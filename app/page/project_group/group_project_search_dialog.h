#pragma once

#include "platform/event_bus.h"
#include "model/project.h"
#include "model/project_group.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace vantrel {

class ReadFailedView;

// "搜索团体项目": searches group projects (mode 1) or the member projects
// of every group (mode 2) by name, from the search icon only. The headings
// follow the field as typed. Group hits follow the group events; in mode 2
// every project event searches the members again. Each first-page search
// voids the older ones. A failed search keeps the hits shown, and with none
// shows the failure and "重新加载" in place of "没有找到".
class GroupProjectSearchDialog : public QWidget
{
    Q_OBJECT
public:
    explicit GroupProjectSearchDialog(QWidget *parent = nullptr);
    ~GroupProjectSearchDialog() override;

    static DialogHandle open(QWidget *context);

    int searchType() const { return _searchType; }
    const QString &keyword() const { return _keyword; }
    const QList<ProjectGroup> &projectGroupList() const { return _groups; }
    const QList<Project> &subProjectList() const { return _members; }
    QLineEdit *field() const { return _field; }

    void setKeyword(const QString &text);
    void loadData();
    void changeSearchType(int type);
    void loadMoreData();
    QStringList getSearchConditionHasNames() const;

private:
    void _loadFirst();
    bool _take(const CallStatus &status);
    bool _takeMore(const CallStatus &status);
    void _updateGroup(qint64 id);
    void _sync();
    void _listen(const EventKey &key, const EventBus::Listener &listener);

    int _searchType = 1;
    QString _keyword;
    bool _isLoading = false;
    bool _isLoadingMore = false;
    QList<ProjectGroup> _groups;
    QList<Project> _members;
    CallStatus _status = CallStatus::done();
    quint64 _generation = 0;
    QList<EventBus::ListenerId> _listeners;
    QComboBox *_type = nullptr;
    QLineEdit *_field = nullptr;
    QLabel *_heading = nullptr;
    QStackedWidget *_stack = nullptr;
    QLabel *_notFound = nullptr;
    QScrollArea *_scroll = nullptr;
    ReadFailedView *_failed = nullptr;
};

} // namespace vantrel
