#pragma once

// A small record set with one field of each kind and a Null in every field, for the filter
// and sort entry points.

#include "TRecordSet.h"

#include <memory>

std::shared_ptr<TRecordSet> FuzzSampleRecordSet();
