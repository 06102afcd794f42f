// The one place where the trie key file code reports: its "ERROR ..." texts
// go to the error channel, its progress notes to the debug log. Formats are
// this module's own constants; arguments (a key, an id) are only ever
// placed into them, never used as a format.
#ifndef TRIE_TRIELOG_H
#define TRIE_TRIELOG_H

// Formats the text (bounded, 600 bytes) and shows it on the error channel.
void trieShowError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// One entry in the debug log.
void trieDebugLog(const char *text);

#endif
