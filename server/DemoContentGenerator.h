#pragma once

#include "DemoContent.h"

#include <optional>

// A large, regular tree for benchmarks: main pages of tiles down to process pages of columns with
// bullets, and the demo account (DEMO / demo / demo) starting at the top.
class DemoContentGenerator
{
public:
    static std::optional<DemoContent> generate(int nodeCount, QString *error);
};
