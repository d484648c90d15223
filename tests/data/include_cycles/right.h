// Fixture: the other half.
#pragma once
struct Right {};
