#pragma once

namespace vantrel {

// The state of one item of the upload queue.
enum class UploadStatus {
    wait,        // waiting in the queue
    pre,         // the duplicate pre-check with the backend
    compressing, // compressing the image
    uploading,   // putting it into cloud storage
    processing,  // registering it with the backend
    success,
    error,
    cancel, // cancelled by the user
};

} // namespace vantrel
