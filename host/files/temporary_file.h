// The hidden file a writer works in until its file is whole, beside that
// file: ".LEAF.PID.XXXXXX" (LEAF cut to 200 bytes so the name fits NAME_MAX,
// PID the writing process, six random letters). The process's number in the
// name is what lets a later run tell a file whose writer was killed from one
// still being written.
#pragma once

#include <string>

#include "host/files/output_target.h"

namespace host::files {

// Leftovers count as abandoned once they are this old and their process gone.
inline constexpr time_t kLeftoverAgeSeconds = 60;

// Creates the temporary in the target's folder (exclusively, never through a
// link), private (0600) until it is given the old file's owner and
// permissions, or a new file's usual ones; its name in `name`. -1 with errno
// set when it cannot be made.
int create_temporary(const OutputTarget& target, std::string& name);
// Its two steps: made private (0600 whatever the umask, the writer's own),
// then given the old file's owner and permissions, or a new file's usual ones.
int create_private_temporary(const OutputTarget& target, std::string& name);
void give_its_owner_and_mode(int fd, const OutputTarget& target);

// Removes the temporaries of the target's name that a run killed earlier left
// in its folder: the caller's own, older than a minute, whose process is
// gone. One line says how many and where. Returns how many were removed.
int remove_leftovers(const OutputTarget& target, const Caller& caller);

}  // namespace host::files
