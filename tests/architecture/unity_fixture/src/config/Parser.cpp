namespace quorvix {
namespace {
struct Entry {
int fail;  // a member, not at file scope
};
void fail(int code);
}  // namespace
static int counter = 0;
void readAll();  // external linkage: a clash of these the linker reports
}  // namespace quorvix
