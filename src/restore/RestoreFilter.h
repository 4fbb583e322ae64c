#pragma once
// The file filter a run takes from its options.
#include "restore/RestoreOptions.h"

class TRestoreQuery;
class TTextFilter;

// Sets filter from the options' filter text, mode and kind; false (the
// filter's complaint shown as an error) when the text is not valid.
bool MakeRestoreFilter(const TRestoreOptions& options, TTextFilter& filter, TRestoreQuery& query);
