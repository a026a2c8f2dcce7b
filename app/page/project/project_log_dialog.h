#pragma once

#include "model/project_log.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// "项目日志": the project's history as a timeline, 50 entries a page. A
// scroll to the end (not the start) asks for the next page from the number
// of entries held, one request at a time; there is no end test, so the end
// asks again and an empty page adds nothing. A first page that cannot be
// read shows the failed state with a retry; a next page that cannot be
// read says so and keeps the entries shown.
class ProjectLogDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 560;

    explicit ProjectLogDialog(qint64 projectId, QWidget *parent = nullptr);

    // Opens it; a click beside it or Esc closes it.
    static DialogHandle open(QWidget *context, qint64 projectId);
    // "2024-05-01 09:05" in local time.
    static QString timeText(qint64 ms);

    const QList<ProjectLog> &entries() const { return _entries; }
    bool isLoading() const { return _loading; }
    bool isLoadingMore() const { return _loadingMore; }
    QScrollArea *list() const { return _scroll; }
    QLabel *emptyText() const { return _empty; }
    // Shown in place of the list when its first page could not be read.
    ReadFailedView *failedView() const { return _failed; }
    // What reaching the end of the list does.
    void loadMore();

private:
    void _loadFirst();
    void _onScrolled(int value);
    void _append(const QList<ProjectLog> &page, int from);

    qint64 _projectId;
    QList<ProjectLog> _entries;
    bool _loading = true;
    bool _loadingMore = false;
    QScrollArea *_scroll;
    QWidget *_ring;
    QLabel *_empty;
    ReadFailedView *_failed;
    QVBoxLayout *_rows;
};

} // namespace vantrel
