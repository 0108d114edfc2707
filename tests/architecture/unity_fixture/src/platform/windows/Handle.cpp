namespace {
class Handle {};
}  // namespace
