// Fixture: a header pair that includes each other through its sources.
#pragma once
struct Left {};
