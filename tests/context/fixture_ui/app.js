// "quoted" \ back?slash ??= é ✓
console.log("\x00");
