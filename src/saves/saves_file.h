// The saved-games file "vaurel.sauv" on the disk: start-up reads its first nine lines, and every
// save or deletion reads it again and changes the one slot's line (saves/saves_text.h says how),
// keeping every other byte.
//
// What each path guarantees:
// - Reading takes at most the first nine lines, in 64 KiB chunks, and gives up on a line longer
//   than the longest line read before holding it: the memory it takes does not grow with the file.
//   It never waits (on a pipe, say), and a file that is not a regular file cannot be read. A change
//   streams the bytes after the ninth line through the same chunks.
// - Every copy of the game locks the folder of the file (flock) while it reads or changes the
//   file, so two copies never interleave their changes. Other programs do not take that lock, and
//   where the folder cannot be locked the game goes on without it.
// - A change first reads the file again: a game another copy has put into the chosen slot since
//   this one last read it is never replaced nor deleted unseen.
// - Symbolic links are followed to the file they name, which is changed there; the link stays.
// - A file the player may not write is never changed, nor replaced through the folder's rights.
// - Normally the new file is made beside the old one under a name of its own, created exclusively
//   (never through a file or link that someone planted there), given the old file's owner, group
//   and mode, flushed to the disk, renamed over the old one, and the folder is flushed: after a
//   crash or a power cut the file is whole, old or new. A crash may leave that temporary file behind.
// - Where no new file can be made in the folder (a folder the player may not write), or it cannot
//   be given the old file's owner, the file is written where it stands, which is the one way left
//   that keeps the owner's protections: a failure part-way (a full disk) leaves it partly changed
//   and is reported, a crash part-way leaves it damaged.
// - When no line is left but empty slots and empty lines, the file is removed and the folder flushed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "saves/save_slots.h"

namespace vaurel {

// Where the file is, and what the program's entry adds to the changes of the file.
struct SavesFile {
  // The game passes its working directory; tests pass a fresh temporary one.
  std::filesystem::path folder = ".";
  // Called once each change of the file is over, done or not, when the folder is kept elsewhere as
  // well (the browser page keeps it in the browser's storage): stores the folder there. False when
  // it could not: the change then counts as failed, since the next start would not find it.
  std::function<bool()> folder_changed = nullptr;
  // Called before each change of the file, when the folder is kept elsewhere as well: takes the
  // folder for the change (the browser page: under a lock that all its tabs share, so that their
  // changes never interleave) and brings it back from there, where another copy may have changed
  // it since. False when it could not be brought back: the change is then not made. folder_changed
  // is called after it either way, and lets the folder go.
  std::function<bool()> folder_to_change = nullptr;
  // What sets this copy's temporary file names apart from another copy's, which try the same
  // numbers: the process and the clock ("<pid>-<ticks>") unless a test names its own. The k-th
  // name tried, from 0, is the file's name followed by "." + tag + "-k.tmp".
  std::function<std::string()> temporary_tag = nullptr;
};

std::filesystem::path saves_file_path(const SavesFile& file);

// What start-up found.
enum class SavesReading {
  read,        // all nine slots
  no_file,     // nothing of that name, or a link to nothing: the next save makes the file
  unreadable,  // the slots before the first line that could not be read are filled
};

// Empties the slots and fills them from the file. Never fails towards its caller.
SavesReading read_saved_games(SaveSlots& slots, const SavesFile& file);

// Puts `game` into slot `slot` (1 to 9) of the file, or empties the slot when there is none. The
// file is read again first: every other line is kept as it is found there, and the file is removed
// when no line holds anything but "#". Afterwards `slots` shows the file as that reading found it,
// with the change when it was made. Returns false when the file cannot be read or written, when
// another copy of the game has meanwhile put another game into that slot, or when the folder could
// not be stored elsewhere; never throws.
bool write_saved_games(SaveSlots& slots, const SavesFile& file, int slot,
                       const std::optional<SavedGame>& game);

}  // namespace vaurel
