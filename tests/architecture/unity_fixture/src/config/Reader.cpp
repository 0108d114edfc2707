namespace quorvix {
namespace {
// A brace in a comment { opens nothing, nor does one in text:
const char* opening = "{";
void fail(const char* what) { throw what; }
}  // namespace
void readAll() {
}
}  // namespace quorvix
