// The title-bar script: turns the top strip of a page into a drag and maximize area. Its body
// arrives with the title-bar work.
