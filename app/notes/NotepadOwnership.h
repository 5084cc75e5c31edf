#pragma once

// Whether the notepad space shows the private notepad or the lab's shared one.
enum class NotepadOwnership { privateNotepad, labNotepad };
