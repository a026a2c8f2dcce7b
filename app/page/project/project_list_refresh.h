#pragma once

#include <functional>

class QWidget;

namespace vantrel {

class ProjectPagedList;

// The "刷新" of the project lists: a loading dialog over the context while
// the first page is read again (a failed read keeps the list shown) and
// `alsoLoad` runs after it; then the dialog closes, if the context is still
// there, and either "失败：" with the backend's message or, after
// `onSuccess`, "已刷新" shows.
class ProjectListRefresh
{
public:
    using Step = std::function<void(std::function<void()> next)>;
    static void run(QWidget *context, ProjectPagedList *list, Step alsoLoad = {}, std::function<void()> onSuccess = {});
};

} // namespace vantrel
