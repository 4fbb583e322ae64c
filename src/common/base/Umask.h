#pragma once
#include <sys/types.h>

// The process's umask, read without changing it (umask() itself would race
// with other threads).
mode_t CurrentUmask();
