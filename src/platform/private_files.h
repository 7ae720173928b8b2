// Small files only the user may read, such as a secret key.
#pragma once

// Reads the file at a native path when it holds exactly size bytes and is not
// a symbolic link; 1 then. Otherwise data is left zeroed and 0 returned.
int ReadPrivateFile(const char* native, unsigned char* data, int size);
// Makes the file (and its missing folders) readable by the user only, never
// over an existing one: the data reach the disk under a temporary name first,
// so a crash leaves no short file and two copies of the program never both
// make one. 1 when made; 0 when the file exists or cannot be made.
int CreatePrivateFile(const char* native, const unsigned char* data, int size);
