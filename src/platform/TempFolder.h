#pragma once
// The folder for temporary files that may hold decrypted data.
#include <string>

// $TMPDIR when it is set and names an existing directory; otherwise
// /tmp/arcavo-<uid>, created with mode 0700. Empty on failure, with the
// errno value in *error (0 on success).
std::string PrivateTempFolder(int* error = nullptr);

// Makes sure path is a private directory of the current user: created with
// mode 0700 when missing; an existing entry must be a real directory (not a
// symbolic link) owned by the user; group and other access is removed.
// Returns false with the errno value in *error otherwise.
bool EnsurePrivateFolder(const std::string& path, int* error = nullptr);
