#pragma once
// The first or the last of what a test collected (the prompts shown, the reports made, the lines sent),
// where it expects at least one: when there is none the running test fails here and gets an empty value,
// rather than reading past the end and taking every later test down with it.
#include <gtest/gtest.h>

#include <source_location>
#include <vector>

template <class Item>
Item First(const std::vector<Item>& items, std::source_location where = std::source_location::current()) {
    if (!items.empty()) return items.front();
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "expected at least one, found none";
    return Item{};
}

template <class Item>
Item Last(const std::vector<Item>& items, std::source_location where = std::source_location::current()) {
    if (!items.empty()) return items.back();
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "expected at least one, found none";
    return Item{};
}
