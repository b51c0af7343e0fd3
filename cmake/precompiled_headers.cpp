// The targets that compile the shared precompiled headers (quill_add_pch_target in
// cmake/QuillTargets.cmake) need a source of their own; this one is empty.
