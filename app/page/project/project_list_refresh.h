#pragma once

#include <functional>

class QWidget;

namespace vantrel {

class ProjectPagedList;

// The "刷新" of the project lists: a loading dialog over the context while
// the first page is read again (a failed read keeps the list shown) and
// `alsoLoad` runs after it; then the dialog closes, if the context is still
// there, and, after `onSuccess`, "已刷新" shows unless the read failed
// (the list's own error bar then tells).
class ProjectListRefresh
{
public:
    using Step = std::function<void(std::function<void()> next)>;
    static void run(QWidget *context, ProjectPagedList *list, Step alsoLoad = {}, std::function<void()> onSuccess = {});
};

} // namespace vantrel
