// Symbolic links in folders that everybody may write to (/tmp, /var/tmp): anyone can leave a link
// there under the name another user is about to open, and have a privileged program read or
// rewrite the file it points to. The system can refuse such a link (Linux's protected_symlinks),
// but only where that setting is on; this refuses it whatever the setting says.
#ifndef HEXNOTE_PLATFORM_SHARED_FOLDER_LINKS_H_
#define HEXNOTE_PLATFORM_SHARED_FOLDER_LINKS_H_

#include <string>

namespace hexnote {

// Opens `path` as openat(2) from the current folder with `flags` does, except that it fails with
// EACCES where that would follow a symbolic link in a sticky folder that others may write to, the
// link owned by neither this user nor the folder's owner: the rule the system applies when its
// setting is on. -1 with errno set when it fails.
int openRefusingSharedFolderLinks(const std::string& path, int flags);

}  // namespace hexnote

#endif  // HEXNOTE_PLATFORM_SHARED_FOLDER_LINKS_H_
